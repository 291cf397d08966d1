# BOM precision checks on the job check-frame: the frame's own view revision is precise, so the default
# depth (the targets only) lets the job go on; walking the whole structure finds the imprecise subframe
# and attaches the report "RH-check-bom-precision" (its rows are printed under the attachments); with
# -check=both no precision is wrong, but the washer has no revision under "Latest Working", and with
# -output=error the rows stay on the error stack, children first, under the older handler's final message.
echo "== BOM precision checks on the job check-frame (JOLV-RH-checkBomPrecision, JOLV-RH-checkBomPrecise)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job check-frame \
    --rule JOLV-RH-checkBomPrecision \
    --rule JOLV-RH-checkBomPrecision '-maxdepth=0' \
    --rule JOLV-RH-checkBomPrecise '-check=both' '-maxdepth=0' '-output=error' | sed -n '/^rule .* on job /,$p'; then
  echo "(the rule runs failed)"
fi
