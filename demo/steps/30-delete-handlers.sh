# The delete handlers. JOLV-AH-renameItem keeps its log as the reference dataset AH-renameItem on the job
# renumber, and JOLV-AH-deleteLogDatasets, run next in the same server, takes it off the job and deletes
# it. On the job clean-plate, JOLV-AH-deleteDataset deletes the datasets of the plate's revision
# (-just_under_target): 000800-old goes and leaves the job's references; plate-sheet, which the shaft
# relates too, loses only the plate's relation and stays attached (a warning in the log names it).
echo "== delete handlers on the job renumber (JOLV-AH-deleteLogDatasets after the rename handler's log)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job renumber \
    --handler JOLV-AH-renameItem '-generator=DemoNo;R%05d' '-skip_starting=KEEP' \
    --job renumber --handler JOLV-AH-deleteLogDatasets '-name=AH-renameItem' |
    sed -n '/^handler  JOLV-AH-deleteLogDatasets/,$p'; then
  echo "(the handler run failed)"
fi
echo "== delete handlers on the job clean-plate (JOLV-AH-deleteDataset)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job clean-plate \
    --handler JOLV-AH-deleteDataset '-dataset_type=Text' '-relation=ROMB_specification' '-just_under_target' |
    sed -n '/^handler /,$p'; then
  echo "(the handler run failed)"
fi
