# The job-file client call (libjolv_se), on a site of its own: the lever 001200/A holds the NQPART datasets
# lever-model and lever-drawing by ROMB_specification. The client names the item 001200, which the call
# turns into its latest revision; JOLV_SrvCallCRJFromVantix writes one job file per dataset into a new job
# directory below $WORK/job-files (the one root of JOLV_CRJ_DESTINATION_ROOTS; the client names it through
# %JOBS%) and starts the demo's job processor (demo/bin/job-processor, the one
# program of JOLV_CRJ_PROGRAMS), which records that it got one argument, the job directory. Refused with
# 919998 before anything is written: a program the server does not list (/bin/sh), and a destination outside
# the roots (/etc).
echo "== client job files: JOLV_SrvCallCRJFromVantix writes job files and starts a listed program"
jobs_root="$WORK/job-files"
mkdir -p "$jobs_root/lever"
job_site="$WORK/job-files/site.cfg"
cp "$DEMO/site.cfg" "$job_site"
cat >> "$job_site" <<SITE
item 001200 A Lever
dataset lever-model NQPART
dataset lever-drawing NQPART
relate 001200/A ROMB_specification lever-model
relate 001200/A ROMB_specification lever-drawing
preference JOLV_CRJ_DESTINATION_ROOTS $jobs_root
preference JOLV_CRJ_PROGRAMS $DEMO/bin/job-processor
SITE
job_texts="s:C:\\jobs s:%JOBS%/lever s:convert s:NEW s:-pdf s:false s:ROMB_specification"
# shellcheck disable=SC2086
if ! JOBS="$jobs_root" JOLV_DEMO_JOB_RECORD="$WORK/job-files/record.txt" "$BUILD/bin/vlserver" --site "$job_site" \
    --call JOLV_SrvCallCRJFromVantix s:NQPART $job_texts "s:$DEMO/bin/job-processor" a:@001200 \
    --call JOLV_SrvCallCRJFromVantix s:NQPART $job_texts s:/bin/sh a:@001200/A \
    --call JOLV_SrvCallCRJFromVantix s:NQPART s: s:/etc s:convert s:NEW s:-pdf s:false s:ROMB_specification \
        s:none a:@001200/A |
    grep -E '^(service  JOLV_SrvCallCRJ|call     |         error)'; then
  echo "(the job-file calls did not run)"
fi
echo "-- what the job processor was given"
sed "s|$WORK|\$WORK|g" "$WORK/job-files/record.txt" 2>/dev/null || echo "(the job processor did not run)"
for f in "$jobs_root"/lever/*/*; do
  [ -f "$f" ] || continue
  echo "-- $(basename "$f")"
  cat "$f"
  echo
done
