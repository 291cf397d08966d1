# JOLV-RH-runActionHandler on the job release-shaft: the demo module's greeting handler runs as a rule
# (status 0: go); a module name with a directory part is refused (22115, no-go).
echo "== An action handler as a rule (vlserver --rule JOLV-RH-runActionHandler ...)"
for module in libjolv_demo ../libjolv_demo; do
  if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job release-shaft --rule JOLV-RH-runActionHandler \
      -handler_fct=demo_hello_handler "-handler_module=$module" | sed -n '/ on job /,$p'; then
    echo "(the rule run failed)"
  fi
done
# JOLV-RH-MultiCheck runs the checks configured for REL and sums their messages up on the error stack.
echo "== Configured checks (vlserver --rule JOLV-RH-MultiCheck -config=REL)"
if ! "$BUILD/bin/vlserver" --site "$DEMO/site.cfg" --job release-shaft --rule JOLV-RH-MultiCheck -config=REL \
    | sed -n '/ on job /,$p'; then
  echo "(the rule run failed)"
fi
