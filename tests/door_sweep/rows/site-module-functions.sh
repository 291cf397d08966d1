# The functions a site's own module calls (docs/site-modules.md), each behind a handler of the sweep's own
# module libjolv_sweep_site (tests/door_sweep/site_module/), bound after the demo's handlers: the handler
# arguments and targets on release-shaft, a job item on a copy of the site with the job item types, the
# structure functions on the gearbox's view revision of pack-gearbox (a window of their own each).
uxhooks="$WORK/site-module-uxhooks.ini"
cp "$DEMO/libuxhooks.ini" "$uxhooks"
n=$(grep -c '^\[WKF_register_action_handler_' "$DEMO/libuxhooks.ini")
for handler in arguments targets job_item pack recount_ids recount quantity unpack; do
  n=$((n + 1))
  printf '\n[WKF_register_action_handler_%d]\nHandler=SWEEP-AH-%s\nModule=libjolv_sweep_site\nFunction=sweep_site_%s\nDescription=the sweep of a site function\n' \
    "$n" "$handler" "$handler" >> "$uxhooks"
done
site="$WORK/site-module-site.cfg"
cat "$DEMO/site.cfg" - > "$site" <<'SITE'
itemtype QUAVJob
formtype "QUAVJob Master" quav_m_job_s_01 quav_m_job_s_02 quav_m_job_s_03 quav_m_job_s_04 quav_m_job_s_05 quav_m_job_s_06 quav_m_job_s_07 quav_m_job_s_08 quav_m_job_s_09 quav_m_job_l_01:logical quav_m_job_l_02:logical quav_m_job_i_01:int
SITE
JOLV_LIBUXHOOKS_INI="$uxhooks" "$BUILD/bin/vlserver" --site "$site" --job release-shaft \
    --handler SWEEP-AH-arguments '-greeting=hello from a site module' \
    --handler SWEEP-AH-targets --handler SWEEP-AH-job_item \
    --job pack-gearbox --handler SWEEP-AH-pack --handler SWEEP-AH-recount_ids --handler SWEEP-AH-recount \
    --handler SWEEP-AH-quantity --handler SWEEP-AH-unpack
