# The BOM child status check on the job check-frame-children, whose target is the view revision of the released
# frame 001350/A: its strut 001360/A is only Working and "Latest Released" configures no revision of the plate
# 001370, so the check answers no-go and attaches the report RH-check-bom-child (shown below the job's
# attachments); with -stop=no the same finding is a warning and the job goes on.
echo "== BOM child status check on the job check-frame-children (JOLV-RH-checkBomChildStatusList)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job check-frame-children \
    --rule JOLV-RH-checkBomChildStatusList '-rule=Latest Released' '-statelist=Released' \
    --rule JOLV-RH-checkBomChildStatusList '-rule=Latest Released' '-statelist=Released' '-stop=no' |
    sed -n '/^rule .* on job /,$p'; then
  echo "(the rule runs failed)"
fi
