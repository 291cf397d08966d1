# The sibling requests of a job: the job goes on only once every other live request of it has succeeded.
echo "== dispatcher siblings: two requests of ECO-1810 with the same job argument; the first reaching Done finds the second still INITIAL and completes nothing, the second reaching Done finds the first successful and completes D1 once (the sibling lines of the trace follow)"
cat > "$WORK/siblings-site.cfg" <<'SITE'
user jdoe engineering Jane Doe
login jdoe
item P-1810 A Bracket
job ECO-1810 P-1810
task D1 4
request REQ-1810 conv pdf P-1810 P-1810 options=complete job=@ECO-1810
request REQ-1811 conv step P-1810 P-1810 options=complete job=@ECO-1810
method DispatcherRequest.currentState PROP_set_value_string
preference JOLV_DISPATCHER_STATE_POST_ACTION Done;_DIRECT_
preference TS_unsuccessful_states Error
preference TS_successful_states Done
preference JOLV_Global LogLevel=1
preference JOLV_Global LogLevelStdOut=9
SITE
mkdir -p "$WORK/siblings-trace"
if ! VL_TMP_DIR="$WORK/siblings-trace" JOLV_LIBUXHOOKS_INI="$WORK/dispatcher-uxhooks.ini" "$BUILD/bin/vlserver" \
    --site "$WORK/siblings-site.cfg" \
    --method setvalue:DispatcherRequest.currentState:REQ-1810,Done \
    --method setvalue:DispatcherRequest.currentState:REQ-1811,Done \
    | grep -E '^(method|current|state) '; then
  echo "(the post-action did not run)"
fi
grep -hoE '(We found [0-9]+ sibling requests|Sibling request \[[0-9]+\] has status [^ ]*|State [^ ]* is considered [A-Z]+)' \
  "$WORK"/siblings-trace/*.log 2>/dev/null | sed 's/^/trace    /'
rm -rf "$WORK/siblings-trace"
