// The grass worker beside the plant worker and a world reload.
