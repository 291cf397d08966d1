# The user exits of libjolv_ue that vlserver has no option for, bound by a registration file of this row's
# own and fired by the sweeping server itself once the start-up is done (JOLVTEST_SWEEP_FIRE, door_sweep.cpp)
# on the demo site: a new item and its id's validation, a new revision of the shaft, the find numbers of
# the gearbox's view, the details of a copied dataset.
uxhooks="$WORK/exits-uxhooks.ini"
{
  printf '[Global]\nJOLVModulCheck=0\n'
  for binding in create_item:JOLV_create_item validate_item_rev_id:JOLV_validate_item_rev_id \
      create_revision:JOLV_create_revision ask_new_seqno:JOLV_ask_new_seqno ask_seq_numbers:JOLV_ask_seq_numbers \
      copied_datasets_details:JOLV_copied_datasets_details; do
    printf '\n[UX_%s]\nModule=libjolv_ue\nFunction=%s\n' "${binding%%:*}" "${binding#*:}"
  done
} > "$uxhooks"
JOLV_LIBUXHOOKS_INI="$uxhooks" \
  JOLVTEST_SWEEP_FIRE=UX_create_item,UX_validate_item_rev_id,UX_create_revision,UX_ask_new_seqno,UX_ask_seq_numbers,UX_copied_datasets_details \
  "$BUILD/bin/vlserver" --site "$DEMO/site.cfg"
