# The delete handlers on the job pack-gearbox: JOLV-AH-PackAndResequenceBom keeps its log as the reference
# dataset JOLV_AH_PACKRESEQUBOM, and JOLV-AH-deleteLogDatasets, run next in the same server, takes it off
# the job and deletes it (the references before and after are listed).
echo "== delete handlers on the job pack-gearbox (JOLV-AH-deleteLogDatasets after the pack handler's log)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job pack-gearbox \
    --handler JOLV-AH-PackAndResequenceBom '-depth=all' \
    --job pack-gearbox --handler JOLV-AH-deleteLogDatasets '-name=JOLV_AH_PACKRESEQUBOM' |
    sed -n '/^handler  JOLV-AH-deleteLogDatasets/,$p'; then
  echo "(the handler run failed)"
fi
