# The volume change (jolv_change_volumes) on the batch site of the purge step before (its copy of the demo
# site with the administrator's password line): the volumes and who may use them are listed, a dry-run
# modify reports what would change, the real modify gives V1 the node node7 and moves V2 to F:\vault\vol2,
# jdoe gets access to V2 and the group engineering loses it to V1, and a new process lists again from the
# site file the modify wrote back. The administrator logs in automatically (VL_USER, VL_PASSWORD_FILE).
echo "== batch programs: jolv_change_volumes -mode=list, a dry run, -mode=modify (volume data and -access), and a list in a new process"
BATCH="$WORK/batch"
# batch_volumes PATTERN OPTION...: a run in the batch directory, the lines of its output that match PATTERN.
batch_volumes() {
  local shown=$1 code=0
  shift
  (cd "$BATCH" && VL_SITE=site.cfg VL_USER=infodba VL_PASSWORD_FILE=pw.txt "$BUILD/bin/jolv_change_volumes" "$@" \
      > volumes.out 2>&1) || code=$?
  sed -e "s|$DEMO|demo|g" "$BATCH/volumes.out" | grep -E "$shown" || true
  [ "$code" = 0 ] || echo "(jolv_change_volumes ended with status $code)"
}
if [ ! -f "$BATCH/site.cfg" ]; then
  echo "(no batch site: the purge step did not run)"
else
  echo "-- VL_SITE=site.cfg VL_USER=infodba VL_PASSWORD_FILE=pw.txt jolv_change_volumes -mode=list -file=volumes.txt"
  batch_volumes '^(\*\* |QDK-|Login|Current|Site-|V[0-9];|ERROR)' -mode=list -file=volumes.txt
  echo "-- jolv_change_volumes -mode=list -access -file=access.txt (groups without access listed as revoke)"
  batch_volumes '^(V[0-9];|ERROR)' -mode=list -access -file=access.txt
  echo "-- jolv_change_volumes -mode=modify -dryrun -file=demo/volumes_modify.txt"
  batch_volumes '^(Start|  |Finished|ERROR)' -mode=modify -dryrun -file="$DEMO/volumes_modify.txt"
  echo "-- jolv_change_volumes -mode=modify -file=demo/volumes_modify.txt -log=volumes.log"
  batch_volumes '^(Start|  |Finished|ERROR)' -mode=modify -file="$DEMO/volumes_modify.txt" -log=volumes.log
  echo "-- jolv_change_volumes -mode=modify -access -file=demo/volumes_access.txt"
  batch_volumes '^(Start|DRYRUN|Finished|ERROR)' -mode=modify -access -file="$DEMO/volumes_access.txt"
  echo "-- a new process: jolv_change_volumes -mode=list, and with -access"
  batch_volumes '^(V[0-9];|ERROR)' -mode=list -file=volumes.txt
  batch_volumes '^(V[0-9];|ERROR)' -mode=list -access -file=access.txt
  echo "-- the site's volume lines now:"
  grep -E '^(volume|access) ' "$BATCH/site.cfg" || echo "(no volume lines)"
fi
