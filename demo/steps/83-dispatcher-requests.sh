# Client calls that hand work on (libjolv_se), on a site of their own: the crank assembly 001100/A with the
# shaft 001110/A at find number 10 and the pin 001120/A at 30, each revision holding its drawing.
# JOLV_SrvCallDispatcherFromVantix makes one dispatcher request per drawing the client sends, with the
# revision the client's path row finds as secondary object and the arguments split at "|"; the requests
# get the priority 2 whatever the client asked. A call without provider is refused with 33032, one whose
# start time is not in the form "12-Mar-2014 15:30:00" with 33092. JOLV_ZTR_PackAndResequenceBom
# renumbers the assembly's lines as the structure editor hands them over (sorted: the pin becomes 20) and
# returns jdoe's log dataset; JOLV_SrvCallCRIFromVantix makes the job item 000001 for the job processor
# (the job item call traces what it read at log level 1: this run logs at that level into a log of its own,
# whose lines of the job item call are shown after the run).
echo "== client calls: dispatcher requests, pack and resequence, a job item"
mkdir -p "$WORK/client-calls"
client_site="$WORK/client-calls/site.cfg"
sed 's/LogLevel=2/LogLevel=1/' "$DEMO/site.cfg" > "$client_site"
cat >> "$client_site" <<SITE
item 001100 A Crank assembly
item 001110 A Crank shaft
item 001120 A Crank pin
occurrence 001100/A 001110/A 10 1
occurrence 001100/A 001120/A 30 1
dataset crank-shaft-drawing
relate 001110/A ROMB_specification crank-shaft-drawing
dataset crank-pin-drawing
relate 001120/A ROMB_specification crank-pin-drawing
window crank 001100/A
itemtype QUAVJob
formtype "QUAVJob Master" quav_m_job_s_01 quav_m_job_s_02 quav_m_job_s_03 quav_m_job_s_04 quav_m_job_s_05 quav_m_job_s_06 quav_m_job_s_07 quav_m_job_s_08 quav_m_job_s_09 quav_m_job_l_01:logical quav_m_job_l_02:logical quav_m_job_i_01:int
SITE
dispatch_texts="s:convert s:5 s:high"
# shellcheck disable=SC2086
if ! TEMP="$WORK/client-calls" VL_TMP_DIR="$WORK/client-calls" "$BUILD/bin/vlserver" --site "$client_site" \
    --call JOLV_SrvCallDispatcherFromVantix s:DEMO s:pdfconvert $dispatch_texts s:12-Mar-2014\ 15:30:00 s: \
        s:SEC2PRIM:FIRST:ROMB_specification 's:mode=full|pages=all' a:@crank-shaft-drawing,@crank-pin-drawing \
    --call JOLV_SrvCallDispatcherFromVantix s: s:pdfconvert $dispatch_texts s: s: s: s: a:@crank-shaft-drawing \
    --call JOLV_SrvCallDispatcherFromVantix s:DEMO s:pdfconvert $dispatch_texts s:12-03-2014 s: s: s: \
        a:@crank-shaft-drawing \
    --call JOLV_ZTR_PackAndResequenceBom @crank a:@crank i:1 i:1 \
    --call JOLV_SrvCallCRIFromVantix 's:NQPART;NQMASTER' s:convert-queue s:JT s:anything s:-pdf s:TRUE \
        s:ROMB_specification a:@001110/A,@001120/A \
    --value crank.1:bl_sequence_no --value crank.2:bl_sequence_no --show 000001 |
    grep -E '^(service  JOLV_(SrvCallDisp|ZTR|SrvCallCRI)|call     |         error|  dispatcher|    DEMO\.|      |value |object )'; then
  echo "(the client calls did not run)"
fi
echo "-- what the log of that run says of the job item call's arguments"
grep -h -E '(New szTyp|szQueueName|szJobType|szStatus|szOptions|szAllTypesFlag|szRelation|iCountTargets) = ' \
  "$WORK"/client-calls/*.log | sed 's/^ *//'
