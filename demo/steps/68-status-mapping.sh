# The status mapping property: jolv_erp_status shows the release state of a revision as the code that
# JOLV_map_status_jolv_erp_status configures: the newest status by its row (a frozen one by its display
# name), a revision without status by the state of its item; an item, which has no revisions of its own
# to tell its state by, shows "ERROR".
echo "== Status mapping: jolv_erp_status of the valve 001500 and the cap 001510 (vlserver --get)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" \
    --get GadgetRevision.jolv_erp_status 001500/A \
    --get GadgetRevision.jolv_erp_status 001500/B \
    --get GadgetRevision.jolv_erp_status 001500/C \
    --get GadgetRevision.jolv_erp_status 001510/A \
    --get GadgetRevision.jolv_erp_status 001510/B \
    --get Gadget.jolv_erp_status 001500 | grep -E '^get  '; then
  echo "(the property calls failed)"
fi
