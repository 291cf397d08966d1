# The BOM handlers on the job pack-gearbox: JOLV-AH-PackAndResequenceBom gives the housing and the gear
# find numbers of their own and the bolt one, saves the structure and keeps its log as the reference
# dataset JOLV_AH_PACKRESEQUBOM, whose text vlserver prints under the attachments after the run.
echo "== BOM handlers on the job pack-gearbox (vlserver --job pack-gearbox --handler ...)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job pack-gearbox \
    --handler JOLV-AH-PackAndResequenceBom '-depth=all' '-sort=off' | sed -n '/^handler /,$p'; then
  echo "(the handler run failed)"
fi

# On the job freeze-gearbox: JOLV-AH-setBomPrecise makes the precise view revision imprecise (its flag is
# shown under the target before and after), and JOLV-AH-createSnapshot adds a snapshot folder of the
# structure as a target, related from the gearbox revision, with what it holds listed under it.
echo "== BOM precise flag on the job freeze-gearbox (vlserver --job freeze-gearbox --handler ...)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job freeze-gearbox \
    --handler JOLV-AH-setBomPrecise '-precise=false' | sed -n '/^handler /,$p'; then
  echo "(the handler run failed)"
fi
echo "== BOM snapshot on the job freeze-gearbox"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job freeze-gearbox \
    --handler JOLV-AH-createSnapshot '-SnapshotDescription=$VIEWNAME' | sed -n '/^handler /,$p'; then
  echo "(the handler run failed)"
fi
