# Approver and signoff checks in the level "Approve" of the job approve-shaft, whose team (jdoe, rroe)
# shares rroe with the previous level "Check": the approver check stops the job naming rroe, and with
# -stop=n only gives the hint; the signoff check stops it naming both levels; the signoff check in the
# first level finds no previous level (919110).
echo "== approver and signoff checks on the job approve-shaft (JOLV-RH-checkApprover, JOLV-RH-checkSignoff)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job approve-shaft --task Approve \
    --rule JOLV-RH-checkApprover '-A_level=$PREVIOUS' '-B_level=Approve' \
    --rule JOLV-RH-checkApprover '-A_level=$PREVIOUS' '-B_level=Approve' '-stop=n' \
    --rule JOLV-RH-checkSignoff \
    --task Check --rule JOLV-RH-checkSignoff | sed -n '/^rule .* on job /,$p'; then
  echo "(the rule runs failed)"
fi
