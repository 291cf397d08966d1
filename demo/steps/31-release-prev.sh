# The release of earlier revisions: on the job release-lever, whose target is the lever's revision 001300/B,
# JOLV-AH-releasePrevItemRev gives the earlier revision 001300/A and its drawing the status Released and
# starts the process "release-lever_1" from the template Release for it, tied to the job as a sub-process
# (its root task is the job's attachment of type 8). The revision and the drawing are shown afterwards.
echo "== release of earlier revisions on the job release-lever (JOLV-AH-releasePrevItemRev)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job release-lever \
    --handler JOLV-AH-releasePrevItemRev '-status=Released' '-proc_name=Release' '-job_name=$JobPlusCounter' \
    '-subprocess' --show 001300/A --show lever-drawing --show 001300/B | sed -n '/^handler /,$p'; then
  echo "(the handler run failed)"
fi
