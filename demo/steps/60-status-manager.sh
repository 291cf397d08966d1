# The status manager of libjolv_se as a client calls it: JOLV_StatusManager runs the process Release
# (demo/jolv_statusmanager.ini) on revision 000100/B: the test pass checks the revision and its drawing,
# the attribute pass releases both, under the application bypass. Then the type Item, not enabled in
# [SelectELO], is refused with 919402.
echo "== status manager: process Release on 000100/B and its drawing (JOLV_StatusManager)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" \
    --service JOLV_StatusManager s:Release s:ItemRevision @000100/B \
    --service JOLV_StatusManager s:Release s:Item @000100 \
    --show 000100/B --show shaft-drawing | grep -E '^(service  JOLV_StatusManager|call     JOLV_|object   )'; then
  echo "(the status manager did not run)"
fi
