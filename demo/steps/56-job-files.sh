# Job files: JOLV-AH-createJobFile on the job write-jobs (started by jdoe; target 000100/B, which holds the drawing
# shaft-drawing by ROMB_specification) writes an item job and a dataset job into a new run folder under
# $WORK/jobs, with jobtag.txt and options.txt beside them; the files are printed.
echo "== job files of the job write-jobs (JOLV-AH-createJobFile)"
mkdir -p "$WORK/jobs"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job write-jobs \
    --handler JOLV-AH-createJobFile '-typ=ItemRevision;Dataset' '-all_types=true' '-target=false' '-additional_info=yes' '-user=JOBOWNER' \
    "-win_destination_path=$WORK/jobs" '-options=render;pdf' | sed -n '/^handler /,$p'; then
  echo "(the handler run failed)"
fi
for f in "$WORK"/jobs/*/*; do
  [ -f "$f" ] || continue
  echo "-- $(basename "$f")"
  cat "$f"
  echo
done
