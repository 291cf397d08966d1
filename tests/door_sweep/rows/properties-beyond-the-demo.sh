# The runtime-property functions no demo step reads, bound on the demo's types by a registration file of
# this row's own and read with vlserver --get: the latest revision's master form, the argument test, the
# deep relation and a column on the sensor 000500 and its revision B, a dataset's date on the sensor's
# manual, and the master forms, alternative quantity, unit and column of the bracket's BOM line.
uxhooks="$WORK/properties-uxhooks.ini"
cat > "$uxhooks" <<'INI'
[Global]
JOLVModulCheck=0

[UX_register_properties_Types]
1=GadgetRevision
2=Gadget
3=BOMLine
4=Text

[UX_register_properties_GadgetRevision]
1=jolv_test_arguments~string~libjolv_rtp~JOLV_TestArguments
2=jolv_deep_sheets~tags~libjolv_rtp~JOLV_RTP_deep_relation

[Prop_arguments_GadgetRevision]
jolv_test_arguments.1.type=string
jolv_test_arguments.1.value=first of the arguments
jolv_test_arguments.2.type=int
jolv_test_arguments.2.value=2

[UX_register_properties_Gadget]
1=rp_mf_object_desc~string~libjolv_rtp~JOLV_AskStringByLastRevMasterForm
2=jolv_code_column~string~libjolv_rtp~JOLV_RTP_mcoll_item

[UX_register_properties_BOMLine]
1=rp_im_object_desc~string~libjolv_rtp~JOLV_BomLineToMasterForm
2=rp_irm_object_desc~string~libjolv_rtp~JOLV_BomLineToRevMasterForm
3=jolv_resquant~string~libjolv_rtp~JOLV_RTP_jolv_resquant
4=jolv_unit~string~libjolv_rtp~JOLV_RTP_res_uom_bomline
5=jolv_code_column~string~libjolv_rtp~JOLV_RTP_mcoll_bom

[UX_register_properties_Text]
1=jolv_modified_on~string~libjolv_rtp~JOLV_RTP_mcad_date_dataset
INI
site="$WORK/properties-site.cfg"
cat "$DEMO/site.cfg" - > "$site" <<'SITE'
property GadgetRevision jolv_test_arguments
property GadgetRevision jolv_deep_sheets
property Gadget rp_mf_object_desc
property Gadget jolv_code_column
property BOMLine rp_im_object_desc
property BOMLine rp_irm_object_desc
property BOMLine jolv_resquant
property BOMLine jolv_unit
property BOMLine jolv_code_column
property Text jolv_modified_on
preference JOLV_RTP_DYN_PROP_SOURCES jolv_deep_sheets;PRIM2SEC:ROMB_specification
preference JOLV_RTP_CONF_jolv_code_column_Gadget REV
preference JOLV_RTP_CONF_jolv_code_column_Gadget object_desc
preference JOLV_RTP_CONF_jolv_code_column_Gadget -
preference JOLV_RTP_CONF_jolv_code_column_Gadget 1
preference JOLV_RTP_CONF_jolv_code_column_BOMLine ITEM
preference JOLV_RTP_CONF_jolv_code_column_BOMLine object_desc
preference JOLV_RTP_CONF_jolv_code_column_BOMLine -
preference JOLV_RTP_CONF_jolv_code_column_BOMLine 1
preference JOLV_RTP_CONF_jolv_modified_on_Text Dataset
preference JOLV_RTP_CONF_jolv_modified_on_Text last_mod_date
SITE
JOLV_LIBUXHOOKS_INI="$uxhooks" "$BUILD/bin/vlserver" --site "$site" \
    --get GadgetRevision.jolv_test_arguments 000500/B \
    --get GadgetRevision.jolv_deep_sheets 000500/B \
    --get Gadget.rp_mf_object_desc 000500 \
    --get Gadget.jolv_code_column 000500 \
    --get Text.jolv_modified_on sensor-manual \
    --get BOMLine.rp_im_object_desc bracket-line \
    --get BOMLine.rp_irm_object_desc bracket-line \
    --get BOMLine.jolv_resquant bracket-line \
    --get BOMLine.jolv_unit bracket-line \
    --get BOMLine.jolv_code_column bracket-line
