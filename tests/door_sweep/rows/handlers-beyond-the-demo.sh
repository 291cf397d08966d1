# The workflow handlers the demo binds but no demo step runs, each once with the arguments of its reference
# section, on the demo site's jobs: the relation cut and the attaching by object path on the shaft's jobs,
# the object delete on clean-plate, the view removal on tidy-gearbox, the test rule and the form check on
# release-shaft, a job item (on a copy of the site with the job item types) and a mail with the example
# custom keyword function.
mkdir -p "$WORK/spool-mail"
VL_BIN="$BUILD/bin" VL_MAIL_SPOOL="$WORK/spool-mail" Mail_server_name=mailhost \
  "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job release-shaft \
    --handler JOLV-AH-cutRelation '-relation=ROMB_specification' \
    --rule JOLV-RH-DummyTest '-info_text=checked' '-error_text=refused' \
    --rule JOLV-RH-checkForm '-form_type=$MASTER' '-must=Y' \
    --job attach-drawing --handler JOLV-AH-attach-related-objects '-path=SEC2PRIM:ROMB_specification' '-to_att=reference' \
    --job clean-plate --handler JOLV-AH-deleteObject '-object_type=Dataset' '-relation=ROMB_specification' \
    --job tidy-gearbox --handler JOLV-AH-remove-bvr \
    --job approve-shaft --handler JOLV-AH-sendMail '-report=review' '-subject=BOB on $JOBNAME' \
        '-recipient=OS:a@example.com' '-cust_keyword_fct=libjolv_wkf;JOLV_CustomKeywordExample'
job_item_site="$WORK/job-item-site.cfg"
cat "$DEMO/site.cfg" - > "$job_item_site" <<'SITE'
itemtype QUAVJob
formtype "QUAVJob Master" quav_m_job_s_01 quav_m_job_s_02 quav_m_job_s_03 quav_m_job_s_04 quav_m_job_s_05 quav_m_job_s_06 quav_m_job_s_07 quav_m_job_s_08 quav_m_job_s_09 quav_m_job_l_01:logical quav_m_job_l_02:logical quav_m_job_i_01:int
SITE
"$BUILD/bin/vlserver" --site "$job_item_site" --job release-shaft \
    --handler JOLV-AH-createJobItem '-typ=NQPART;NQMASTER' '-queue_name=convert-queue' '-jobtype=JT' '-target=TRUE'
