# The dataset purge (jolv_purge_dataset) as an administrator runs it from a shell: on a copy of the demo
# site with the administrator's password line for a random password (kept in a 0600 file, handed over
# with -pf=), keeping the two newest versions of each dataset demo/purge_input.txt names. The site file
# is written back when the program ends, so its dataset lines show what the purge left.
echo "== batch programs: jolv_purge_dataset -k=2 on demo/purge_input.txt (two NQMASTER datasets of 001200/A, the drawing of 001200/B; a type in lower case and an unknown item only reported)"
BATCH="$WORK/batch"
mkdir -p "$BATCH"
cp "$DEMO/site.cfg" "$BATCH/site.cfg"
batch_password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
(umask 077 && printf '%s\n' "$batch_password" > "$BATCH/pw.txt")
printf '%s\n' "$batch_password" | "$BUILD/bin/vlserver" --digest infodba >> "$BATCH/site.cfg"
unset batch_password
echo "-- the site's datasets of 001200 before:"
grep '^dataset 001200 ' "$BATCH/site.cfg"
echo "-- VL_SITE=site.cfg jolv_purge_dataset -u=infodba -pf=pw.txt -g=dba -k=2 -input=purge_input.txt -log=purge.log"
if ! (cd "$BATCH" && VL_SITE=site.cfg "$BUILD/bin/jolv_purge_dataset" -u=infodba -pf=pw.txt -g=dba -k=2 \
      -input="$DEMO/purge_input.txt" -log=purge.log 2>&1 | sed "s|$DEMO|demo|"); then
  echo "(the purge did not run)"
fi
echo "-- the result log:"
sed "s|$DEMO|demo|" "$BATCH/purge.log" 2>/dev/null || echo "(no result log)"
echo "-- the site's datasets of 001200 after:"
grep '^dataset 001200 ' "$BATCH/site.cfg"
