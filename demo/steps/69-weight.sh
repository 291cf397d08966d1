# The weight properties: jolv_weight prints the bracket's CAD weight, stored as the text "12,5" on its
# revision, and jolv_form_weight the mass field of its weight form, with the number format 8.2 and the
# decimal comma of JOLV_RTP_CONF_NumberFormat and JOLV_RTP_CONF_DecimalSymbol; a BOM line showing the
# revision shows the revision's weight.
echo "== Weights of the bracket 001520 and its BOM line (vlserver --get)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" \
    --get GadgetRevision.jolv_weight 001520/A \
    --get GadgetRevision.jolv_form_weight 001520/A \
    --get BOMLine.jolv_weight bracket-line | grep -E '^get  '; then
  echo "(the property calls failed)"
fi
