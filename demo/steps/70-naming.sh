# Naming rules of libjolv_ue: new item ids from the named counters of the database.
echo "== naming rules: UX_new_item_id bound to libjolv_ue (Item and Part from counters, Part with the id prefix, Design left to the platform; the first Design revision id)"
cat > "$WORK/naming-site.cfg" <<'SITE'
itemtype Design
user jdoe engineering Jane Doe
login jdoe
preference JOLV_NumberGenerator Item=1
preference JOLV_NumberGenerator Part=1
preference JOLV_NumberGenerator Part.*=%05d;PartNumbers;1
preference JOLV_NumberGenerator Design=0
preference JOLV_NumberGenerator DesignRevision=1
preference ITEM_id_prefix EX-
SITE
cat > "$WORK/naming-uxhooks.ini" <<'INI'
[Global]
JOLVModulCheck=0

[UX_new_item_id]
Module=libjolv_ue
Function=JOLV_new_item_id

[UX_new_revision_id]
Module=libjolv_ue
Function=JOLV_new_revision_id
INI
if ! JOLV_LIBUXHOOKS_INI="$WORK/naming-uxhooks.ini" "$BUILD/bin/vlserver" --site "$WORK/naming-site.cfg" \
    --fire UX_new_item_id:Item --fire UX_new_item_id:Item --fire UX_new_item_id:Part \
    --fire UX_new_item_id:Part --fire UX_new_item_id:Design --fire UX_new_revision_id:Design | grep -E '^fire '; then
  echo "(the naming exit did not run)"
fi
