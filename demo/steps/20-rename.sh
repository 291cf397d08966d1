# The rename handler: JOLV-AH-renameItem on the job renumber. Item 000400 gets the next number of the
# counter DemoNo formatted as R%05d, its revision and its drawing 000400-drawing follow the new id; KEEP-1
# matches -skip_starting=KEEP and keeps its id. The run's log is kept in the job as the reference
# dataset AH-renameItem (listed among the attachments afterwards).
echo "== rename handler on the job renumber (JOLV-AH-renameItem)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job renumber \
    --handler JOLV-AH-renameItem '-generator=DemoNo;R%05d' '-skip_starting=KEEP' | sed -n '/^handler /,$p'; then
  echo "(the handler run failed)"
fi
