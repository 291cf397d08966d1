# The dispatcher post-action's follow-up requests and what a request's own texts may not choose.
echo "== dispatcher post-action: REQ-1820 of ECO-1820 reaches Failed, a request row: a SETDECISION request for decider.setdecision is made at once (primary the job, secondary its root task, the row's arguments) while REQ-1821 still runs; REQ-1822 names the revision P-1822/A as its job: a warning, nothing decided or deleted (the revision's name is still read)"
cat > "$WORK/post-action-site.cfg" <<'SITE'
user jdoe engineering Jane Doe
login jdoe
item P-1820 A Housing
item P-1822 A Lid
job ECO-1820 P-1820
task D1 4
request REQ-1820 conv pdf P-1820 P-1820 options=complete job=@ECO-1820
request REQ-1821 conv step P-1820 P-1820 options=complete job=@ECO-1820
request REQ-1822 conv pdf P-1820 P-1820 options=complete job=@P-1822/A roottask=@ECO-1820/root
method DispatcherRequest.currentState PROP_set_value_string
preference JOLV_DISPATCHER_STATE_POST_ACTION Failed;decider;setdecision;level=any|mode=auto
preference JOLV_DISPATCHER_STATE_POST_ACTION Broken;_DIRECT_;delete
preference TS_unsuccessful_states Failed
preference TS_unsuccessful_states Broken
preference TS_successful_states Done
preference JOLV_Global LogLevel=1
preference JOLV_Global LogLevelStdOut=9
SITE
mkdir -p "$WORK/post-action-trace"
if ! VL_TMP_DIR="$WORK/post-action-trace" JOLV_LIBUXHOOKS_INI="$WORK/dispatcher-uxhooks.ini" "$BUILD/bin/vlserver" \
    --site "$WORK/post-action-site.cfg" \
    --method setvalue:DispatcherRequest.currentState:REQ-1820,Failed \
    --method setvalue:DispatcherRequest.currentState:REQ-1822,Broken --value P-1822/A:object_name \
    | grep -E '^(method|value|request) '; then
  echo "(the post-action did not run)"
fi
grep -hoE 'JOLV_UE_CurrentStatePostAction: the job of request [0-9]+ .*' "$WORK"/post-action-trace/*.log 2>/dev/null \
  | sed 's/^/warning  /'
rm -rf "$WORK/post-action-trace"
