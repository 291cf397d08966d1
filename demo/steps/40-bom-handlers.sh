# The BOM handlers on the job pack-gearbox: JOLV-AH-PackAndResequenceBom gives the housing and the gear
# find numbers of their own and the bolt one, saves the structure and keeps its log as the reference
# dataset JOLV_AH_PACKRESEQUBOM, whose text vlserver prints under the attachments after the run.
echo "== BOM handlers on the job pack-gearbox (vlserver --job pack-gearbox --handler ...)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job pack-gearbox \
    --handler JOLV-AH-PackAndResequenceBom '-depth=all' '-sort=off' | sed -n '/^handler /,$p'; then
  echo "(the handler run failed)"
fi
