# Sending mail: JOLV-AH-sendMail on the job release-shaft with the subject "$JOBNAME ready" sends one
# mail to two plain addresses together (-single_mail, their list in a file of its own) and a platform
# envelope to rroe; the spooled mail and the envelope are printed. Nothing leaves the machine.
echo "== sending mail on the job release-shaft (JOLV-AH-sendMail -single_mail)"
mkdir -p "$WORK/spool-mail"
if ! VL_BIN="$BUILD/bin" VL_MAIL_SPOOL="$WORK/spool-mail" Mail_server_name=mailhost \
    "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job release-shaft \
    --handler JOLV-AH-sendMail '-report=review' '-subject=$JOBNAME ready' '-single_mail' \
    '-recipient=OS:a@example.com' '-recipient=ROMBUSER:rroe' '-recipient=OS:b@example.com' \
    | sed -n '/^handler /,$p'; then
  echo "(the handler run failed)"
fi
for f in "$WORK"/spool-mail/*; do
  [ -f "$f" ] && cat "$f"
done
