# Method actions of libjolv_ue on items: the item name after a property, and an attribute mapped through a list of values.
echo "== item names and attribute mapping: JOLV_UE_ItemProp2ItemName and JOLV_UE_MapAttrViaLOV on the save message (P-1000 named after its description cut at 10, its released revision A left alone; material Steel mapped to the code ST)"
cat > "$WORK/itemnames-site.cfg" <<'SITE'
user jdoe engineering Jane Doe
login jdoe
item P-1000 A,B old name
value P-1000 object_desc Pump housing, cast
status P-1000/A Released
item M-1 A material sample
value M-1 material_desc Steel
value M-1 material_code
lov MATL ST=Steel AL=Aluminium
method Item save
preference JOLV_ItemProp2ItemName Item;object_desc;10
preference JOLV_MAP_ATTRS Item;material_desc;material_code;MATL
SITE
cat > "$WORK/itemnames-uxhooks.ini" <<'INI'
[Global]
JOLVModulCheck=0

[HKS_add_action_1]
ObjType=Item
Message=save
Methode=pre
Module=libjolv_ue
Function=JOLV_UE_MapAttrViaLOV

[HKS_add_action_2]
ObjType=Item
Message=save
Methode=post
Module=libjolv_ue
Function=JOLV_UE_ItemProp2ItemName
INI
if ! JOLV_LIBUXHOOKS_INI="$WORK/itemnames-uxhooks.ini" "$BUILD/bin/vlserver" --site "$WORK/itemnames-site.cfg" \
    --method save:Item:P-1000 --value P-1000:object_name --value P-1000/A:object_name --value P-1000/B:object_name \
    --method save:Item:M-1 --value M-1:material_code | grep -E '^(method|value|pre|post) '; then
  echo "(the method actions did not run)"
fi
