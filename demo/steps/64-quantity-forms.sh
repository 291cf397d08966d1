# Master-form fields, the resulting unit and the previous revision's properties: the probe's material
# from its master form (rp_mf_material), its unit, and the clamp's revision B showing A's description.
echo "== Master-form field, unit and previous revision (vlserver --get TYPE.PROP OBJECT)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" \
    --get Gadget.rp_mf_material 001600 \
    --get Gadget.jolv_unit 001600 \
    --get GadgetRevision.prevref_object_desc 001610/B \
    --get GadgetRevision.prevref_object_desc 001610/A | grep -E '^(get  |  )'; then
  echo "(the property calls failed)"
fi
