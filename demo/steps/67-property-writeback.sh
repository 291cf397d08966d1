# Write-back of an extended property and the object-list properties: jolv_dial_title on the gauge
# 001400/A shows and writes the title of its dial form (the writable row of JOLV_RTP_DYN_PROP_SOURCES,
# name filter gauge-sheet-dial); jolv_used_in lists the revisions that hold a revision as their
# reference (JOLV_RTP_PRIMARIES, "SEC2PRIM:" put in front of its path).
echo "== Write-back of the gauge's dial title, and where the sensor 000500/B is referenced (vlserver --set / --get)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" \
    --get GadgetRevision.jolv_dial_title 001400/A \
    --set GadgetRevision.jolv_dial_title 001400/A "Dial-gauge-63mm" \
    --get GadgetRevision.jolv_dial_title 001400/A \
    --get GadgetRevision.jolv_sheet_titles 001400/A \
    --get GadgetRevision.jolv_used_in 000500/B |
    grep -E '^(method   GadgetRevision\.jolv_(dial_title|used_in) |get  |set  |  )'; then
  echo "(the property calls failed)"
fi
