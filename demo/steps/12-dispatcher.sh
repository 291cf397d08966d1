# Dispatcher requests: JOLV-AH-createDispatcherRequest on the job attach-drawing, whose target is the drawing
# shaft-drawing: one request for the converter, with the revision holding the drawing as secondary object
# and the job's UID in its argument text; then a run without -service, refused with 33032.
echo "== dispatcher requests on the job attach-drawing (JOLV-AH-createDispatcherRequest)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job attach-drawing \
    --handler JOLV-AH-createDispatcherRequest '-provider=DEMO' '-service=pdfconvert' '-priority=high' \
        '-argument=job=$JOB' '-argument=mode=full' \
    --handler JOLV-AH-createDispatcherRequest '-provider=DEMO' | sed -n '/^handler /,$p'; then
  echo "(the handler run failed)"
fi
