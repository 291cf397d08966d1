# ERP status check and item publication on the job publish-pump: the seal is not yet known to ERP, so the
# check stops the job with one warning naming it; publishing with -assembly_only to the site Plant takes
# only the pump's item, publishing without options takes both items to the default site Central, a
# second run finds them published and does nothing, and an unknown site name gives the site message.
echo "== ERP status check and item publication on the job publish-pump (JOLV-RH-checkErpStatus, JOLV-RH-publishItemOfRev)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job publish-pump \
    --rule JOLV-RH-checkErpStatus '-view_type=view' '-flag_prop=erp_flag' \
    --rule JOLV-RH-publishItemOfRev '-assembly_only' '-site=Plant' \
    --rule JOLV-RH-publishItemOfRev \
    --rule jolv-rh-publishItemOfRev \
    --rule JOLV-RH-publishItemOfRev '-site=Nowhere' | sed -n '/^rule .* on job /,$p'; then
  echo "(the rule runs failed)"
fi
