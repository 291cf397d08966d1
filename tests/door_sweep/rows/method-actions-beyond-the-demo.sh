# The method actions of libjolv_ue no demo step runs, on the revisions site of the demo's revision step
# (R-1 a Design item with the template TPL-1): the revise's pre-action checking the new id, the save of a
# new revision (its datasets and defaults, the workflow of the action "New", the item named after the
# revision's description) and the deep copy of a save-as (its datasets and defaults, the workflow of rows
# without action).
site="$WORK/method-actions-site.cfg"
cat > "$site" <<'SITE'
user jdoe engineering Jane Doe
login jdoe
itemtype Design
itemof Design R-1 A,B Bracket
item TPL-1 A template
dataset TPL-1-drawing.pdf PDF
relate TPL-1/A ROMB_specification TPL-1-drawing.pdf
method DesignRevision revise
method DesignRevision save
method DesignRevision deepcopy
preference JOLV_AutoCreateDataset DesignRevision.1=TPL-1
preference JOLV_AutoCreateDataset DesignRevision.2=TPL-1
preference JOLV_SetDefault_DesignRevision_NewItem Value=object_desc=made new
preference JOLV_SetDefault_DesignRevision_SaveAs Value=object_desc=saved as
preference JOLV_BusinessObjectType Design=object
preference JOLV_RevProp2ItemName DesignRevision;object_desc;20
template ReleaseFlow
template Change
preference JOLV_WORKFLOWS_BY_TYPE ItemRevision;ReleaseFlow;New
preference JOLV_WORKFLOWS_BY_TYPE ItemRevision;Change
SITE
uxhooks="$WORK/method-actions-uxhooks.ini"
{
  printf '[Global]\nJOLVModulCheck=0\n\n[UX_copied_dataset_name]\nModule=libjolv_ue\nFunction=JOLV_copied_dataset_name\n'
  n=0
  for action in revise:pre:JOLV_pre_copy_revision save:post:JOLV_CreateRev save:post:JOLV_UE_PostCreateRev \
      save:post:JOLV_UE_IRevProp2ItemName deepcopy:post:JOLV_CreateItemFromRev deepcopy:post:JOLV_UE_PostDeepCopy; do
    n=$((n + 1))
    IFS=: read -r message kind function <<<"$action"
    printf '\n[HKS_add_action_%d]\nObjType=DesignRevision\nMessage=%s\nMethode=%s\nModule=libjolv_ue\nFunction=%s\n' \
      "$n" "$message" "$kind" "$function"
  done
} > "$uxhooks"
JOLV_LIBUXHOOKS_INI="$uxhooks" "$BUILD/bin/vlserver" --site "$site" \
    --method revise:DesignRevision:R-1/A,C \
    --method save:DesignRevision:R-1/B,new \
    --method deepcopy:DesignRevision:R-1/B,SaveAs
