# Release status check on the job release-shaft, whose target 000100/B has no release status yet while
# its earlier revision 000100/A is Released: wanting Released on the target stops the job, wanting it on
# the earlier revision lets it go on, and an unknown status name gives the usage message.
echo "== release status check on the job release-shaft (JOLV-RH-checkStatus)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job release-shaft \
    --rule JOLV-RH-checkStatus '-current_status=Released' \
    --rule JOLV-RH-checkStatus '-previous_status=Released' '-previous_mandatory' \
    --rule JOLV-RH-checkStatus '-current_status=Bogus' | sed -n '/^rule .* on job /,$p'; then
  echo "(the rule runs failed)"
fi
