# Workflow handlers as the server calls them: the site file seeds a job whose root task holds revision
# 000100/B; vlserver --handler / --rule runs a handler on that root task in a session of the site's first
# user and shows the attachments before and after, the status or decision and the error stack.
echo "== workflow handlers on the job release-shaft (vlserver --handler, --rule)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" \
    --handler JOLV-AH-demo-hello '-greeting=hello' \
    --rule JOLV-RH-demo-always-go | sed -n '/^handler \|^rule /,$p'; then
  echo "(the handler run failed)"
fi
