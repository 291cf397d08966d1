# The user service no demo step calls: JOLV_CopyAttr copies the descriptions of the shaft 000100 onto the
# lever 001300, and on to the lever's revision B from the shaft's (JOLV_CopyAttributes_ELO, _Relation), on
# a copy of the demo site with those rows.
copy_site="$WORK/copy-attr-site.cfg"
cat "$DEMO/site.cfg" - > "$copy_site" <<'SITE'
preference JOLV_CopyAttributes_ELO Item;object_desc
preference JOLV_CopyAttributes_ELO ItemRevision;object_desc;null
preference JOLV_CopyAttributes_Relation Item;revision_list;ItemRevision
SITE
"$BUILD/bin/vlserver" --site "$copy_site" --call JOLV_CopyAttr t:@000100 a:@001300
