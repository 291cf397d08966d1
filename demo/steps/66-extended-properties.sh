# Extended dynamic properties: libjolv binds the extended getters of libjolv_rtp on GadgetRevision; the
# gauge 001400/A reaches its two data-sheet forms over the rows of JOLV_RTP_DYN_PROP_SOURCES. The
# text property joins their titles (upper case by its format row), the array property lists them,
# filled up to three entries by its row of JOLV_RTP_DYN_PROP_ARRAY_CONFIG.
echo "== Extended dynamic properties of the gauge 001400/A (registration, then vlserver --get)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" \
    --get GadgetRevision.jolv_sheet_titles 001400/A \
    --get GadgetRevision.jolv_sheet_list 001400/A |
    grep -E '^(method   GadgetRevision\.jolv_sheet_(titles|list) |get  |  )'; then
  echo "(the property calls failed)"
fi
