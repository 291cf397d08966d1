# The revision actions of libjolv_ue: a revise gives the new revision the template's datasets and the default values
# and starts the workflow JOLV_WORKFLOWS_BY_TYPE names for a revise (ReleaseFlow); a save-as starts Change for the
# new item's revision.
echo "== revision actions: JOLV_CopyRev on the revise message (R-1 revised to B: the template TPL-1's PDF copied and named by the copied-names rule, the Revise default written into the new revision; the workflow ReleaseFlow started on R-1/B, Change on the save-as R-2/A)"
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
template ReleaseFlow
template Change
method DesignRevision saveas
preference JOLV_WORKFLOWS_BY_TYPE ItemRevision;ReleaseFlow;Revise
preference JOLV_WORKFLOWS_BY_TYPE ItemRevision;Change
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

[HKS_add_action_2]
ObjType=DesignRevision
Message=revise
Methode=post
Module=libjolv_ue
Function=JOLV_UE_PostCopyRev

[HKS_add_action_3]
ObjType=DesignRevision
Message=saveas
Methode=post
Module=libjolv_ue
Function=JOLV_UE_PostCreateFromRev
INI
if ! JOLV_LIBUXHOOKS_INI="$WORK/revisions-uxhooks.ini" "$BUILD/bin/vlserver" --site "$WORK/revisions-site.cfg" \
    --method revise:DesignRevision:R-1/A,B --value R-1/B:object_desc \
    --method saveas:DesignRevision:R-1/A,R-2,A | grep -E '^(method|value|related|post|job) '; then
  echo "(the revision action did not run)"
fi
