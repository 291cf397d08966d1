# Signoff data: JOLV-AH-storeSignoffData in job-owner mode on the job's target revision (the demo site's
# job was made outside a session and has no owner, so nothing is written: status 0), then a mode it does
# not know, refused with 33020 and its closing 22115 on the error stack.
echo "== signoff data on the job release-shaft (JOLV-AH-storeSignoffData)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" \
    --handler JOLV-AH-storeSignoffData '-mode=jobowner' '-name=object_desc' '-dest=IR' '-overwrite' \
    --handler JOLV-AH-storeSignoffData '-mode=owners' '-name=object_desc' | sed -n '/^handler /,$p'; then
  echo "(the handler run failed)"
fi
