# The revision actions of libjolv_ue: a revise gives the new revision the template's datasets and the default values.
echo "== revision actions: JOLV_CopyRev on the revise message (R-1 revised to B: the template TPL-1's PDF copied and named by the copied-names rule, the Revise default written into the new revision)"
cat > "$WORK/revisions-site.cfg" <<'SITE'
user jdoe engineering Jane Doe
login jdoe
itemtype Design
itemof Design R-1 A Bracket
item TPL-1 A template
dataset TPL-1-drawing.pdf PDF
relate TPL-1/A ROMB_specification TPL-1-drawing.pdf
method DesignRevision revise
preference JOLV_AutoCreateDataset DesignRevision.2=TPL-1
preference JOLV_CopyDataSetNames PDF=%s~ITEMID
preference JOLV_SetDefault_DesignRevision_Revise Value=object_desc=revised from A
preference JOLV_BusinessObjectType Design=object
SITE
cat > "$WORK/revisions-uxhooks.ini" <<'INI'
[Global]
JOLVModulCheck=0

[UX_copied_dataset_name]
Module=libjolv_ue
Function=JOLV_copied_dataset_name

[HKS_add_action_1]
ObjType=DesignRevision
Message=revise
Methode=post
Module=libjolv_ue
Function=JOLV_CopyRev
INI
if ! JOLV_LIBUXHOOKS_INI="$WORK/revisions-uxhooks.ini" "$BUILD/bin/vlserver" --site "$WORK/revisions-site.cfg" \
    --method revise:DesignRevision:R-1/A,B --value R-1/B:object_desc | grep -E '^(method|value|related|post) '; then
  echo "(the revision action did not run)"
fi
