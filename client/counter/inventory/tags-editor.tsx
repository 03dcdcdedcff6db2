import { useState } from 'react';
import { useFieldId } from '../../core/widgets/field';
import { addTag, MAX_TAG_LENGTH, MAX_TAGS, takeTypedTags } from './inventory-rules';
import './inventory.css';

/**
 * Search words a customer might type that the name does not hold. Enter, a comma or leaving
 * the field adds the typed word; Backspace in an empty field takes the last one off.
 */
export function TagsEditor({
  tags,
  onChange,
  placeholder,
}: {
  tags: readonly string[];
  onChange: (tags: string[]) => void;
  placeholder?: string;
}) {
  const fieldId = useFieldId();
  const [typed, setTyped] = useState('');
  const full = tags.length >= MAX_TAGS;

  function commit() {
    if (typed.trim() === '') return;
    onChange(addTag(tags, typed));
    setTyped('');
  }

  return (
    <div className="inv-tags">
      <ul className="inv-tag-list" aria-label="Search tags">
        {tags.map((tag) => (
          <li key={tag} className="inv-tag">
            {tag}
            <button
              type="button"
              aria-label={`Remove ${tag}`}
              onClick={() => onChange(tags.filter((t) => t !== tag))}
            >
              ×
            </button>
          </li>
        ))}
      </ul>
      <input
        id={fieldId}
        className="tw-input"
        value={typed}
        maxLength={MAX_TAG_LENGTH}
        disabled={full}
        placeholder={full ? `That is the ${MAX_TAGS} tags this can carry` : placeholder}
        onChange={(event) => {
          const taken = takeTypedTags(tags, event.target.value);
          if (taken.tags.length !== tags.length) onChange(taken.tags);
          setTyped(taken.rest);
        }}
        onKeyDown={(event) => {
          if (event.key === 'Enter' || event.key === ',') {
            event.preventDefault();
            commit();
          } else if (event.key === 'Backspace' && typed === '' && tags.length > 0) {
            onChange(tags.slice(0, -1));
          }
        }}
        onBlur={commit}
      />
      <p className="tw-field-hint">
        {`Words a customer might search for that the name does not contain. Enter or comma to add. ${tags.length}/${MAX_TAGS}.`}
      </p>
    </div>
  );
}
