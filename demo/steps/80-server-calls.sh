# Server calls of libjolv_se: the registered services; a client asks the log level and environment variables.
echo "== server calls: log level, JOLV_CONFIG, and PATH (not on the allow-list: refused)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" \
    --call JOLV_SrvCall i:3 i:0 s: \
    --call JOLV_SrvCallGetEnv s:JOLV_CONFIG \
    --call JOLV_SrvCallGetEnv s:PATH | grep -E '^(service  JOLV_|call     )'; then
  echo "(the server calls did not run)"
fi
