/*
 * The FreeType modules of the browser build: what a TrueType face needs to
 * be hinted and drawn (scripts/web-deps.sh puts this over FreeType's own
 * list). The game's fonts are TrueType only; the other formats' drivers
 * were a sixth of the WebAssembly no page ever ran.
 */

FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
