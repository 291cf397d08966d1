# The field checks on the job check-bracket: JOLV-RH-checkObject finds the bracket's description empty.
# With -output=error each message is an error-stack entry; by default the messages go into a "Text"
# dataset named after the item, attached to the job, whose text vlserver prints after the run.
echo "== Field checks on the job check-bracket (vlserver --job check-bracket --rule JOLV-RH-checkObject ...)"
for output in -output=error ''; do
  if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job check-bracket \
      --rule JOLV-RH-checkObject -obj_type=Item -alias=DEMO ${output:+"$output"} | sed -n '/ on job /,$p'; then
    echo "(the rule run failed)"
  fi
done
