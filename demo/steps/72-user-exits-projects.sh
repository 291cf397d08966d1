# The method action of libjolv_ue that gives an item a project of its own.
echo "== one project per item: JOLV_UE_PrjCreate on the save message (P-2000 and P-3000, in no project, each get a new active project of their id, named like the item, with jdoe's group member as its team; the project list shows the project by its name)"
cat > "$WORK/projects-site.cfg" <<'SITE'
user jdoe engineering Jane Doe
login jdoe
item P-2000 A Gear box
value P-2000 object_desc Gear box, two stages
item P-3000 A Shaft
method Item save
SITE
cat > "$WORK/projects-uxhooks.ini" <<'INI'
[Global]
JOLVModulCheck=0

[HKS_add_action_1]
ObjType=Item
Message=save
Methode=post
Module=libjolv_ue
Function=JOLV_UE_PrjCreate
INI
if ! JOLV_LIBUXHOOKS_INI="$WORK/projects-uxhooks.ini" "$BUILD/bin/vlserver" --site "$WORK/projects-site.cfg" \
    --method save:Item:P-2000 --value P-2000:project_list --method save:Item:P-3000 --value P-3000:project_list \
    | grep -E '^(method|value|post) '; then
  echo "(the method action did not run)"
fi
