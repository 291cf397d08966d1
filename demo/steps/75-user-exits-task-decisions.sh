# The decision core of libjolv_ue, as the dispatcher post-action reaches it: a do task completed, a job deleted.
echo "== task decisions: a dispatcher request of ECO-1800 reaches Done (its do task D1 is completed with \"Processed by dispatcher\"; the console lines of the decision core follow), one of ECO-1801 reaches Error under the row Error;_DIRECT_;delete (the job, held only by its own tasks, is deleted: its name can no longer be read)"
cat > "$WORK/decisions-site.cfg" <<'SITE'
user jdoe engineering Jane Doe
login jdoe
item P-1800 A Plate
item P-1801 A Cover
job ECO-1800 P-1800
task D1 4
job ECO-1801 P-1801
task D1 4
request REQ-1800 conv pdf P-1800 P-1800 options=complete job=@ECO-1800 task=@ECO-1800/D1
request REQ-1801 conv pdf P-1801 P-1801 options=complete job=@ECO-1801
method DispatcherRequest.currentState PROP_set_value_string
preference JOLV_DISPATCHER_STATE_POST_ACTION Done;_DIRECT_
preference JOLV_DISPATCHER_STATE_POST_ACTION Error;_DIRECT_;delete
preference TS_unsuccessful_states Error
preference TS_successful_states Done
SITE
cat > "$WORK/dispatcher-uxhooks.ini" <<'INI'
[Global]
JOLVModulCheck=0

[HKS_add_action_1]
ObjType=DispatcherRequest
AttrName=currentState
Message=PROP_set_value_string
Methode=post
Module=libjolv_ue
Function=JOLV_UE_CurrentStatePostAction
INI
if ! JOLV_LIBUXHOOKS_INI="$WORK/dispatcher-uxhooks.ini" "$BUILD/bin/vlserver" --site "$WORK/decisions-site.cfg" \
    --method setvalue:DispatcherRequest.currentState:REQ-1800,Done \
    --method setvalue:DispatcherRequest.currentState:REQ-1801,Error --value ECO-1801:object_name \
    | grep -E '^(method|value|current|state) '; then
  echo "(the post-action did not run)"
fi
