# Date and column properties: the release date of the probe's revision (on its master form) in the
# site's date format, the item's approval date that is still empty, and the size, the second column
# of the revision's codes "K-7; 12 mm ;steel".
echo "== Date and column properties of the probe 001600 (vlserver --get TYPE.PROP OBJECT)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" \
    --get GadgetRevision.jolv_released_on 001600/A \
    --get Gadget.jolv_approved_on 001600 \
    --get GadgetRevision.jolv_size 001600/A | grep -E '^(get  |  )'; then
  echo "(the property calls failed)"
fi
