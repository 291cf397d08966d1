# Runtime properties: libjolv binds the getter and setter of jolv_spec_title (libjolv_rtp) to the
# property's ask and set messages on ItemRevision; loading libjolv_rtp logs its version block.
echo "== Runtime properties bound by libjolv (vlserver, its method lines)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" | grep -E '^method   .*jolv_spec_title'; then
  echo "(no runtime property was bound)"
fi
echo "== The runtime-property library's version block in the log"
for log in "$WORK"/*.log; do
  [ -e "$log" ] || break
  sed -n '/JOLV Runtime Property/,/^ *$/p' "$log" | head -17
  break
done
