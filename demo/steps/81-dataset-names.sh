# Dataset names of libjolv_ue: UX_new_dataset_name by the rules of JOLV_DataSetNames.
echo "== dataset names: UX_new_dataset_name bound to libjolv_ue (a counted PDF name, a proposed name kept by its item id, a master dataset's separator, no rule for Text; a copy to item 000456 with the item id exchanged)"
cat > "$WORK/dsnames-site.cfg" <<'SITE'
user jdoe engineering Jane Doe
login jdoe
item 000123 A Pump housing
dataset 000123_001 PDF
relate 000123/A ROMB_specification 000123_001
dataset master-proto NQMASTER
preference JOLV_DataSetNames PDF=%s_%03d~ITEMID~COUNT
preference JOLV_DataSetNames PDF.NotChangeOnSubString=%s~ITEMID
preference JOLV_DataSetNames NQMASTER.UseBasisName=0
preference JOLV_DataSetNames NQMASTER_SEPARATOR=_
preference JOLV_DataSetNames NQMASTER.case=upper
preference JOLV_DataSetNames DatasetNameModifiable=0
item 000456 A Pump housing, cast
dataset ABC-000123-A.pdf PDF
relate 000123/A ROMB_specification ABC-000123-A.pdf
preference JOLV_CopyDataSetNames PDF=%s~ITEMID
SITE
cat > "$WORK/dsnames-uxhooks.ini" <<'INI'
[Global]
JOLVModulCheck=0

[UX_new_dataset_name]
Module=libjolv_ue
Function=JOLV_new_dataset_name

[UX_copied_dataset_name]
Module=libjolv_ue
Function=JOLV_copied_dataset_name
INI
if ! JOLV_LIBUXHOOKS_INI="$WORK/dsnames-uxhooks.ini" "$BUILD/bin/vlserver" --site "$WORK/dsnames-site.cfg" \
    --fire UX_new_dataset_name:000123/A,PDF,ROMB_specification \
    --fire "UX_new_dataset_name:000123/A,PDF,ROMB_specification,scan of 000123" \
    --fire UX_new_dataset_name:000123/A,PDF,ROMB_specification,sketch \
    --fire UX_new_dataset_name:000123/A,NQMASTER,ROMB_specification,000123-b \
    --fire UX_new_dataset_name:000123/A,Text,ROMB_specification,notes \
    --fire UX_copied_dataset_name:000123/A,ABC-000123-A.pdf,ROMB_specification,000456/A | grep -E '^fire '; then
  echo "(the dataset-name exit did not run)"
fi
