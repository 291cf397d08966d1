# The volume change (jolv_change_volumes) on the batch site of the purge step before (its copy of the demo
# site with the administrator's password line): the volumes are listed, a dry-run modify reports what
# would change, the real modify changes V1's node and paths and grants jdoe access to V2, and a new
# process lists again from the site file the modify wrote back. The administrator logs in automatically
# (VL_USER, VL_PASSWORD_FILE).
echo "== batch programs: jolv_change_volumes -mode=list, a dry run, -mode=modify (volume data and -access), and a list in a new process"
BATCH="$WORK/batch"
batch_volumes() {
  (cd "$BATCH" && VL_SITE=site.cfg VL_USER=infodba VL_PASSWORD_FILE=pw.txt "$BUILD/bin/jolv_change_volumes" "$@" \
      2>&1 | sed -e "s|$DEMO|demo|g" -e 's/^\(Date         : \).*/\1<today>/') || echo "(jolv_change_volumes ended with status $?)"
}
if [ ! -f "$BATCH/site.cfg" ]; then
  echo "(no batch site: the purge step did not run)"
else
  echo "-- jolv_change_volumes -mode=list -file=volumes.txt"
  batch_volumes -mode=list -file=volumes.txt | grep -E '^(V[0-9];|QDK-|Current|ERROR)'
  echo "-- jolv_change_volumes -mode=list -access -file=access.txt"
  batch_volumes -mode=list -access -file=access.txt | grep -E '^V[0-9];'
  echo "-- jolv_change_volumes -mode=modify -dryrun -file=demo/volumes_modify.txt"
  batch_volumes -mode=modify -dryrun -file="$DEMO/volumes_modify.txt" | grep -E '^(Start|  |Finished|ERROR)'
  echo "-- jolv_change_volumes -mode=modify -file=demo/volumes_modify.txt -log=volumes.log"
  batch_volumes -mode=modify -file="$DEMO/volumes_modify.txt" -log=volumes.log | grep -E '^(Start|  |Finished|ERROR)'
  echo "-- jolv_change_volumes -mode=modify -access -file=demo/volumes_access.txt"
  batch_volumes -mode=modify -access -file="$DEMO/volumes_access.txt" | grep -E '^(Start|Finished|ERROR)'
  echo "-- a new process: jolv_change_volumes -mode=list, and with -access"
  batch_volumes -mode=list -file=volumes.txt | grep -E '^V[0-9];'
  batch_volumes -mode=list -access -file=access.txt | grep -E '^V[0-9];'
  echo "-- the site's volume lines now:"
  grep -E '^(volume|access) ' "$BATCH/site.cfg"
fi
