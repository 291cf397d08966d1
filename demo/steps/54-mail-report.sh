# The mail report: JOLV-AH-sendMail with -report=progress on the job approve-shaft writes the body's
# header (its target 000100/B, no references) and one review summary per level (Check, Approve, nobody
# has decided yet) and hands it to the stand-in's mail program, which spools it; the spooled mail is
# printed.
echo "== the mail report of the job approve-shaft (JOLV-AH-sendMail -report=progress)"
mkdir -p "$WORK/spool-report"
if ! VL_BIN="$BUILD/bin" VL_MAIL_SPOOL="$WORK/spool-report" Mail_server_name=mailhost \
    "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job approve-shaft \
    --handler JOLV-AH-sendMail '-report=progress' '-recipient=OS:team@example.com' \
    '-comments=Please check the shaft.' | sed -n '/^handler /,/^  status/p'; then
  echo "(the handler run failed)"
fi
for f in "$WORK"/spool-report/*; do
  [ -f "$f" ] && cat "$f"
done
