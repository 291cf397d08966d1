# The delete check with file backup (JOLV_DeleteDeluxe) on a site of its own: the lever model, a CAD
# dataset (CATPart) of revision 000500/A, which the assembly 000510/A uses, and the folder lever-box
# holding the lever notes. Deleting the folder and the model together is refused with both errors;
# deleting the notes alone backs their two files up below the central backup directory and logs them
# in jdoe's delete log.
echo "== delete check with backup: a folder with entries and a CAD model in use refused; the notes backed up"
delete_site="$WORK/delete-site.cfg"
cat "$DEMO/site.cfg" - > "$delete_site" <<SITE
login jdoe
preference JOLV_DELBackupTopDirCentral $WORK/delete-backup
item 000500 A Lever
item 000510 A Lever assembly
occurrence 000510/A 000500/A 10 1
dataset lever-model CATPart
file lever-model lever.prt
relate 000500/A ROMB_specification lever-model
dataset lever-notes
file lever-notes notes.txt
file lever-notes notes.txt second copy
relate 000500/A ROMB_specification lever-notes
folder lever-box lever-notes
SITE
if ! "$BUILD/bin/vlserver" --site "$delete_site" \
    --call JOLV_DeleteDeluxe a:@lever-box,@lever-model \
    --call JOLV_DeleteDeluxe a:@lever-notes | grep -E '^(service  JOLV_DeleteDeluxe|call     |         error)'; then
  echo "(the delete check did not run)"
fi
echo "backup files:"
(cd "$WORK/delete-backup" 2>/dev/null && find . -type f | sed 's/[0-9]\{14\}/<time stamp>/' | sort) || echo "(none)"
echo "delete log:"
sed -e "s|$WORK|\$TEMP|g" -e 's/^[0-9-]* [0-9:]*,/<time>,/' -e 's/[0-9]\{14\}/<time stamp>/' \
  "$WORK/delete-backup/delete_jdoe.log" 2>/dev/null || echo "(none)"
