# Attach handlers: JOLV-AH-attachPrimaryRelatedObjects on the job attach-drawing, whose only target is the
# drawing shaft-drawing; revision 000100/B holds it by ROMB_specification and is a target afterwards. The
# second run asks for the part-family members, which the demo site has none of: nothing is added.
echo "== attach handlers on the job attach-drawing (JOLV-AH-attachPrimaryRelatedObjects)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job attach-drawing \
    --handler JOLV-AH-attachPrimaryRelatedObjects '-relation=ROMB_specification' \
    --handler JOLV-AH-attachPartfamilyMembers | sed -n '/^handler /,$p'; then
  echo "(the handler run failed)"
fi
