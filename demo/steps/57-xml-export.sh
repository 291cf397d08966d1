# XML export: JOLV-AH-xmlExport on the job export-housing writes the target 001700/A by the transfer mode
# DemoMode into $WORK/xml, once as the revision itself (prefix, postfix and the date in the file name) and once
# as its BOM view under the rule "Latest Working"; the files are printed.
echo "== XML export of the job export-housing (JOLV-AH-xmlExport)"
mkdir -p "$WORK/xml"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job export-housing \
    --handler JOLV-AH-xmlExport '-context=DemoMode' "-path=$WORK/xml" '-prefix=housing_' '-postfix=_$DATE' \
    '-date_format=%Y-%m-%d' | sed -n '/^handler /,$p'; then
  echo "(the handler run failed)"
fi
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job export-housing \
    --handler JOLV-AH-xmlExport '-context=demomode' "-path=$WORK/xml" '-prefix=bom_' '-rev_rule=Latest Working' \
    | sed -n '/^handler /,$p'; then
  echo "(the handler run failed)"
fi
for f in "$WORK"/xml/*.xml; do
  [ -f "$f" ] || continue
  echo "-- $(basename "$f")"
  cat "$f"
done
