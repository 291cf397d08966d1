# Runtime properties: libjolv binds the getters and setters of libjolv_rtp to the properties' ask and
# set messages on the demo item type Gadget and its revisions; vlserver reads and writes them on the
# sensor 000500 as a client would; loading libjolv_rtp logs its version block.
echo "== Runtime properties of the sensor 000500 (vlserver --get / --set TYPE.PROP OBJECT)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" \
    --get GadgetRevision.jolv_sheet_title 000500/B \
    --set GadgetRevision.jolv_sheet_title 000500/B "Pressure sensor, 10 bar" \
    --get GadgetRevision.jolv_sheet_title 000500/B \
    --get GadgetRevision.jolv_last_status 000500/A \
    --get Gadget.jolv_name_desc 000500 \
    --get Gadget.jolv_latest_revision 000500 \
    --get Gadget.jolv_latest_rev_status 000500 \
    --get Gadget.jolv_last_rev_with_status 000500 \
    --get Gadget.jolv_project_folders 000500 | grep -E '^(method   Gadget|get  |set  |  )'; then
  echo "(the property calls failed)"
fi
echo "== The runtime-property library's version block in the log"
for log in "$WORK"/*.log; do
  [ -e "$log" ] || break
  sed -n '/JOLV Runtime Property/,/^ *$/p' "$log" | head -17
  break
done
