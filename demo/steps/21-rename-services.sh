# The rename services of libjolv_se as a client calls them: JOLV_ReNameItem renames the bracket ABC-100
# to XYZ-200 (name and description given), its revision and its drawing "ABC-100 drawing" follow the new
# id. JOLV_ReNameItemExtended then runs the client's test pass (action 3) and perform pass (action 7) on
# revision A alone: new id XYZ-300, revision id 01. Objects are named as the site file names them.
echo "== rename services: ABC-100 -> XYZ-200 (JOLV_ReNameItem)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" \
    --service JOLV_ReNameItem s:XYZ-200 s:Bracket "s:Bracket, steel" @ABC-100 \
    --show ABC-100 --show ABC-100/A --show "ABC-100 drawing" | grep -E '^(call     JOLV_|object   )'; then
  echo "(the rename service did not run)"
fi
echo "== rename services: test pass, then perform pass on revision A (JOLV_ReNameItemExtended)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" \
    --service JOLV_ReNameItemExtended s:XYZ-300 s:01 s:Bracket s:Bracket @ABC-100 @ABC-100/A i:3 \
    --service JOLV_ReNameItemExtended s:XYZ-300 s:01 s:Bracket s:Bracket @ABC-100 @ABC-100/A i:7 \
    --show ABC-100 --show ABC-100/A | grep -E '^(call     JOLV_|object   )'; then
  echo "(the rename service did not run)"
fi
