# Forms, diagnostics, moving and removing attachments.
# JOLV-AH-createForm gives the targets of the job sheet-shaft a form of the type Sheet named from their ids
# ("000100-B", "000210-A"), related by ROMB_reference; a second run finds them and makes none. A run without
# a form type leaves 33020 on the error stack (status 33032), which JOLV-AH-outputDiagnostics, run after it
# with --keep-errors, writes into the log and clears. The handlers trace at log level 1, so this run logs at
# that level into a log of its own, whose form and stack lines are shown after the run.
echo "== forms and diagnostics on the job sheet-shaft (JOLV-AH-createForm, JOLV-AH-outputDiagnostics)"
mkdir -p "$WORK/forms"
sed 's/LogLevel=2/LogLevel=1/' "$DEMO/site.cfg" > "$WORK/forms/site.cfg"
if ! TEMP="$WORK/forms" VL_TMP_DIR="$WORK/forms" "$BUILD/bin/vlserver" --site "$WORK/forms/site.cfg" --job sheet-shaft \
    --handler JOLV-AH-createForm '-form_type=Sheet' \
    --handler JOLV-AH-createForm '-form_type=Sheet' \
    --handler JOLV-AH-createForm '-form_type=' \
    --keep-errors --handler JOLV-AH-outputDiagnostics '-clear_errors' | sed -n '/^handler /,$p'; then
  echo "(the handler run failed)"
fi
echo "-- what the log of that run says of the forms and the error stack"
grep -h -E 'Formtype <|New name: <|[0-9]{3}\. Severity=' "$WORK"/forms/*.log | sed 's/^ *//'
# On the job tidy-gearbox: JOLV-AH-removeTargetsWithStatus -status=released takes the released revision
# 000100/A off the job; JOLV-AH-move-bvr moves the gearbox's view revision to the references, and
# JOLV-AH-moveAttachments -from=reference moves it back.
echo "== moving and removing attachments on the job tidy-gearbox (JOLV-AH-removeTargetsWithStatus, -move-bvr, -moveAttachments)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job tidy-gearbox \
    --handler JOLV-AH-removeTargetsWithStatus '-status=released' \
    --handler JOLV-AH-move-bvr \
    --handler JOLV-AH-moveAttachments '-from=reference' | sed -n '/^handler /,$p'; then
  echo "(the handler run failed)"
fi
